-- Reference data of the demo: the card issuer, the public body, its two
-- financial centres and the suppliers of the sample statements, all complete.
-- "Quincaillerie Moderne" (AMEX_releve_2024-04.csv) is left out on purpose.
-- Loaded into a new database made with pivaro-initdb:
--     sqlite3 pivaro.mdb < samples/reference.sql
-- TS_NOM_CLE is the name in lower case, as the program writes it.
-- TS_TYPE: 20 issuer, 10 public body, 13 financial centre (TS_SIRET holds its
-- number), 24 supplier. TS_CODEPAYS: INSEE code, NULL for France.
BEGIN;
INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_NOM_CLE, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, TS_VILLE, TS_CODEPAYS) VALUES
 (20, 'Banque Émettrice Carte Achat', 'banque émettrice carte achat', '30012345600019', 'B 300 123 456', '4 boulevard des Italiens', '', '', '75009', 'Paris', NULL),
 (10, 'Commune de Saint-Aubin', 'commune de saint-aubin', '21350250300014', '', 'Hôtel de ville', '1 place de la Mairie', '', '35250', 'Saint-Aubin', NULL),
 (13, 'Service financier - Mairie', 'service financier - mairie', 'SF01', '', 'Hôtel de ville', '1 place de la Mairie', '', '35250', 'Saint-Aubin', NULL),
 (13, 'Service financier - Écoles', 'service financier - écoles', 'SF02', '', 'Groupe scolaire Jules-Verne', '6 rue des Écoles', '', '35250', 'Saint-Aubin', NULL),
 (24, 'Fournitures Bureau Martin', 'fournitures bureau martin', '41235678900027', 'B 412 356 789', '12 rue des Tanneurs', 'ZA du Moulin', '', '35000', 'Rennes', NULL),
 (24, 'Librairie des Écoles', 'librairie des écoles', '52014789600015', 'A 520 147 896', '3 place du Marché', '', '', '35500', 'Vitré', NULL),
 (24, 'Mobilier Dupont SAS', 'mobilier dupont sas', '38765432100041', 'B 387 654 321', '45 avenue de la Gare', 'Bâtiment B', '', '53000', 'Laval', NULL),
 (24, 'Voyages Atlantique Ferroviaire', 'voyages atlantique ferroviaire', '84512367800019', 'B 845 123 678', '2 quai de la Fosse', '', '', '44000', 'Nantes', NULL),
 (24, 'Büromarkt Schneider GmbH', 'büromarkt schneider gmbh', '', '', 'Hohenzollernring 22', '', '', '50672', 'Köln', 109),
 (24, 'Cambridge Lab Supplies Ltd', 'cambridge lab supplies ltd', '', '', '14 Hills Road', '', '', 'CB2 1JP', 'Cambridge', 132);
COMMIT;
