-- Vorlim Tamberio 2: database schema for SQLite.
-- The same 63 tables and 5 views as db/postgresql/schema.sql for PostgreSQL.
--
-- Units and types:
-- * Currency columns (document amounts, balances, Precio3-Precio5 of products, line prices and costs)
--   are INTEGER counts of ten-thousandths of a peso: 1.5 pesos is stored as 15000.
--   Double columns (Precio1, Precio2, costs, percentages, stock, quantities) hold plain pesos / units.
-- * Yes/no columns are 0/1, never null; SQL tests them as = 0 or <> 0.
-- * Date-times are TEXT "yyyy-MM-dd HH:mm:ss".
-- * Product codes and the login name carry COLLATE NOCASE, so exact lookups ignore case and stay indexed.
-- * No foreign-key constraints: several documents keep pointing at rows that were deleted.
-- * Statements end with ";" at the end of a line; no other line does.

-- ======================================================================
-- Catalogues
-- ======================================================================

-- Products. Id is the text key (family prefix and counter); "0" is the free-text product. Precio1,
-- Precio2, costs, percentages and stock are double; Precio3-Precio5 are currency.
CREATE TABLE tblcat_productos (
    Id                TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    Parte             TEXT,
    Familia           INTEGER,
    Marca             INTEGER,
    Modelo            INTEGER,
    Motor             INTEGER,
    Ano               TEXT,
    AnoDesplegado     TEXT,
    Proveedor         INTEGER,
    CodigoDeBarras    TEXT COLLATE NOCASE,
    CodigoParte       TEXT COLLATE NOCASE,
    CodigoOriginal    TEXT COLLATE NOCASE,
    MarcaProducto     INTEGER,
    Medidas           TEXT,
    Equivalencia      TEXT,
    Bodega_Anaquel    TEXT,
    Bodega_Linea      TEXT,
    Bodega_Nivel      TEXT,
    Existencia        REAL DEFAULT 0,
    Minimo            REAL,
    Maximo            REAL,
    Costo1            REAL,
    Costo2            REAL,
    Precio1           REAL,
    Precio2           REAL,
    Precio3           INTEGER,
    Precio4           INTEGER,
    Precio5           INTEGER,
    Precio1Porcentaje REAL,
    Precio2Porcentaje REAL,
    Precio3Porcentaje REAL,
    Precio4Porcentaje REAL,
    Precio5Porcentaje REAL,
    Moneda            TEXT,
    IVA               INTEGER NOT NULL DEFAULT 0,
    ClaveSAT          TEXT,
    UnidadSAT         TEXT,
    Unidad            INTEGER,
    Marcado           INTEGER DEFAULT 0,
    FechaUltCompra    TEXT,
    Presentacion      TEXT,
    Bloqueado         INTEGER NOT NULL DEFAULT 0,
    Comision          INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblcat_productos_familia ON tblcat_productos (Familia);
CREATE INDEX ix_tblcat_productos_marca ON tblcat_productos (Marca);
CREATE INDEX ix_tblcat_productos_modelo ON tblcat_productos (Modelo);
CREATE INDEX ix_tblcat_productos_proveedor ON tblcat_productos (Proveedor);
CREATE INDEX ix_tblcat_productos_codigodebarras ON tblcat_productos (CodigoDeBarras);
CREATE INDEX ix_tblcat_productos_codigoparte ON tblcat_productos (CodigoParte);
CREATE INDEX ix_tblcat_productos_codigooriginal ON tblcat_productos (CodigoOriginal);
CREATE INDEX ix_tblcat_productos_equivalencia ON tblcat_productos (Equivalencia);
CREATE INDEX ix_tblcat_productos_motor ON tblcat_productos (Motor);
CREATE INDEX ix_tblcat_productos_marcaproducto ON tblcat_productos (MarcaProducto);

-- Further vehicle applications of a product.
CREATE TABLE tblcat_semejantes (
    Id            INTEGER PRIMARY KEY,
    Producto      TEXT COLLATE NOCASE,
    Marca         INTEGER,
    Modelo        INTEGER,
    Motor         INTEGER,
    Ano           TEXT,
    AnoDesplegado TEXT,
    Parte         TEXT
);
CREATE INDEX ix_tblcat_semejantes_producto ON tblcat_semejantes (Producto);
CREATE INDEX ix_tblcat_semejantes_modelo ON tblcat_semejantes (Modelo);
CREATE INDEX ix_tblcat_semejantes_marca ON tblcat_semejantes (Marca);
CREATE INDEX ix_tblcat_semejantes_motor ON tblcat_semejantes (Motor);

-- Vehicle makes.
CREATE TABLE tblcat_marcas (
    Id    INTEGER PRIMARY KEY,
    Marca TEXT
);

-- Vehicle models.
CREATE TABLE tblcat_modelos (
    Id     INTEGER PRIMARY KEY,
    Marca  INTEGER,
    Modelo TEXT
);
CREATE INDEX ix_tblcat_modelos_marca ON tblcat_modelos (Marca);

-- Engines.
CREATE TABLE tblcat_motores (
    Id     INTEGER PRIMARY KEY,
    Marca  INTEGER,
    Modelo INTEGER,
    Motor  TEXT
);
CREATE INDEX ix_tblcat_motores_modelo ON tblcat_motores (Modelo);

-- Product families; Consecutivo is the running number of new product ids.
CREATE TABLE tblcat_familias (
    Id                INTEGER PRIMARY KEY,
    Familia           TEXT,
    Porcentaje        INTEGER,
    Prefijo           TEXT,
    Consecutivo       INTEGER DEFAULT 0,
    Precio1Porcentaje REAL,
    Precio2Porcentaje REAL,
    Precio3Porcentaje REAL,
    Precio4Porcentaje REAL,
    Precio5Porcentaje REAL
);

-- Suppliers.
CREATE TABLE tblcat_proveedores (
    Id                 INTEGER PRIMARY KEY,
    Nombre             TEXT,
    Direccion          TEXT,
    Telefono1          TEXT,
    Telefono2          TEXT,
    Telefono3          TEXT,
    Fax                TEXT,
    Email              TEXT,
    CP                 TEXT,
    NombreFiscal       TEXT,
    DireccionComercial TEXT,
    RFC                TEXT,
    Ciudad             TEXT,
    Contacto_Nombre    TEXT,
    Contacto_Celular   TEXT,
    Banco              TEXT,
    Cuenta             TEXT,
    CLABE              TEXT,
    DiasCredito        INTEGER,
    LimiteCredito      INTEGER
);

-- Part brands.
CREATE TABLE tblcat_MarcasProductos (
    Id    INTEGER PRIMARY KEY,
    Marca TEXT
);

-- Customers.
CREATE TABLE tblcat_clientes (
    Id                 INTEGER PRIMARY KEY,
    Nombre             TEXT,
    Direccion          TEXT,
    CP                 TEXT,
    Colonia            TEXT,
    Telefono1          TEXT,
    Telefono2          TEXT,
    Telefono3          TEXT,
    Email              TEXT,
    Contacto_Nombre    TEXT,
    Contacto_Celular   TEXT,
    TipoDescuento      INTEGER,
    Porcentaje         INTEGER,
    Descuento1         REAL,
    Descuento2         REAL,
    Descuento3         REAL,
    Credito            INTEGER NOT NULL DEFAULT 0,
    LimiteCredito      INTEGER,
    DiasCredito        INTEGER,
    Bloqueado          INTEGER NOT NULL DEFAULT 0,
    NombreFiscal       TEXT,
    RFC                TEXT,
    DireccionComercial TEXT,
    Numero             TEXT,
    Numeroint          TEXT,
    ColoniaFac         TEXT,
    CPFAC              TEXT,
    Municipio          TEXT,
    EstadoFAC          TEXT,
    Ciudad             TEXT,
    Fax                TEXT,
    Calle              TEXT,
    Estado             TEXT,
    CiudadFAC          TEXT,
    Pais               TEXT
);
CREATE INDEX ix_tblcat_clientes_nombre ON tblcat_clientes (Nombre);

-- Users. Id 1 is the administrator. Password holds a salted hash.
CREATE TABLE tblcat_usuarios (
    Id       INTEGER PRIMARY KEY,
    Nombre   TEXT,
    Usuario  TEXT COLLATE NOCASE,
    Password TEXT
);
CREATE INDEX ix_tblcat_usuarios_usuario ON tblcat_usuarios (Usuario);

-- ======================================================================
-- Documents, balances and counters
-- ======================================================================

-- Counter row (exactly one row): last sales-note folio and import counter.
CREATE TABLE tblctrl_consecutivos (
    IdNotaVenta INTEGER DEFAULT 0,
    IdProductos INTEGER DEFAULT 0
);

-- Sales-note headers. Id is the folio drawn from tblctrl_consecutivos, not generated here. Factura 0
-- means not invoiced. Iva is the invoice tax rate in percent.
CREATE TABLE tblctrl_saldosventas (
    Id             INTEGER PRIMARY KEY,
    Fecha          TEXT,
    Cliente        INTEGER,
    Total          INTEGER DEFAULT 0,
    Subtotal       REAL,
    TotalIVA       REAL,
    Usuario        INTEGER,
    Credito        INTEGER NOT NULL DEFAULT 0,
    Tipo           INTEGER,
    Efectivo       INTEGER,
    Tarjeta        INTEGER,
    Cheque         INTEGER,
    EfectivoPagado INTEGER,
    Cambio         INTEGER,
    Vendedor       INTEGER,
    Factura        INTEGER DEFAULT 0,
    FechaFactura   TEXT,
    ClienteFactura INTEGER,
    Iva            REAL,
    TipoIVA        INTEGER,
    NoDocumento    INTEGER
);
CREATE INDEX ix_tblctrl_saldosventas_fecha ON tblctrl_saldosventas (Fecha);
CREATE INDEX ix_tblctrl_saldosventas_cliente ON tblctrl_saldosventas (Cliente);
CREATE INDEX ix_tblctrl_saldosventas_factura ON tblctrl_saldosventas (Factura);

-- Sales-note lines; Saldo is the note Id.
CREATE TABLE tblctrl_kardexventas (
    Id          INTEGER PRIMARY KEY,
    Saldo       INTEGER,
    Producto    TEXT COLLATE NOCASE,
    Nombre      TEXT,
    Cantidad    REAL,
    PrecioSIVA  REAL,
    Precio      INTEGER,
    TotalIVA    REAL,
    Costo       INTEGER,
    Fecha       TEXT,
    Usuario     INTEGER,
    Vendedor    INTEGER,
    Comision    REAL,
    Cancelado   INTEGER NOT NULL DEFAULT 0,
    Credito     INTEGER NOT NULL DEFAULT 0,
    IVA         REAL,
    SubTotalIVA REAL
);
CREATE INDEX ix_tblctrl_kardexventas_saldo ON tblctrl_kardexventas (Saldo);
CREATE INDEX ix_tblctrl_kardexventas_producto ON tblctrl_kardexventas (Producto);
CREATE INDEX ix_tblctrl_kardexventas_fecha ON tblctrl_kardexventas (Fecha);

-- Receivables, one per credit note; Documento is the note Id, Saldo the open balance.
CREATE TABLE tblctrl_credito (
    Id               INTEGER PRIMARY KEY,
    Cliente          INTEGER,
    Documento        INTEGER,
    Cantidad         INTEGER DEFAULT 0,
    Saldo            INTEGER DEFAULT 0,
    Fecha            TEXT,
    Pagado           INTEGER NOT NULL DEFAULT 0,
    FechaVencimiento TEXT,
    Status           TEXT,
    -- What the invoice of the note raised Cantidad and Saldo by; cancelling it gives
    -- exactly that back. NULL: invoiced before this was recorded.
    AumentoFactura      INTEGER,
    AumentoSaldoFactura INTEGER
);
CREATE INDEX ix_tblctrl_credito_cliente ON tblctrl_credito (Cliente);
CREATE INDEX ix_tblctrl_credito_documento ON tblctrl_credito (Documento);

-- Customer payment headers. Factura NULL or "0" means no payment complement; never store "".
CREATE TABLE TblCtrl_SaldosCredito (
    Id           INTEGER PRIMARY KEY,
    Fecha        TEXT,
    Cantidad     INTEGER,
    Cliente      INTEGER,
    Usuario      INTEGER,
    InfoExtra    TEXT,
    FormaDePago  TEXT,
    Corte        INTEGER NOT NULL DEFAULT 0,
    Factura      TEXT,
    FechaFactura TEXT
);
CREATE INDEX ix_tblctrl_saldoscredito_cliente ON TblCtrl_SaldosCredito (Cliente);
CREATE INDEX ix_tblctrl_saldoscredito_fecha ON TblCtrl_SaldosCredito (Fecha);

-- Applications of a payment to notes; Saldo is the payment header Id.
CREATE TABLE tblctrl_kardexcredito (
    Id            INTEGER PRIMARY KEY,
    Credito       INTEGER,
    Documento     INTEGER,
    Saldo         INTEGER,
    Cliente       INTEGER,
    Cantidad      INTEGER,
    Fecha         TEXT,
    Status        TEXT,
    TipoPago      TEXT,
    Efectivo      INTEGER,
    Tarjeta       INTEGER,
    Cheque        INTEGER,
    Referencia    TEXT,
    Usuario       INTEGER,
    Corte         INTEGER NOT NULL DEFAULT 0,
    SaldoAnterior INTEGER,
    SaldoActual   INTEGER
);
CREATE INDEX ix_tblctrl_kardexcredito_saldo ON tblctrl_kardexcredito (Saldo);
CREATE INDEX ix_tblctrl_kardexcredito_credito ON tblctrl_kardexcredito (Credito);
CREATE INDEX ix_tblctrl_kardexcredito_documento ON tblctrl_kardexcredito (Documento);

-- Per-family discounts of a customer.
CREATE TABLE tblctrl_descuentos (
    Id         INTEGER PRIMARY KEY,
    Cliente    INTEGER,
    Familia    INTEGER,
    Porcentaje INTEGER
);
CREATE INDEX ix_tblctrl_descuentos_cliente ON tblctrl_descuentos (Cliente);

-- Saved quotations.
CREATE TABLE tblctrl_saldoscotizaciones (
    Id      INTEGER PRIMARY KEY,
    Fecha   TEXT,
    Cliente INTEGER,
    Total   INTEGER,
    Nombre  TEXT,
    Factura INTEGER,
    Tipo    INTEGER,
    Usuario INTEGER,
    Credito INTEGER NOT NULL DEFAULT 0
);

-- Quotation lines; Saldo is the quotation Id.
CREATE TABLE tblctrl_kardexcotizaciones (
    Id        INTEGER PRIMARY KEY,
    Saldo     INTEGER,
    Producto  TEXT COLLATE NOCASE,
    Cantidad  REAL,
    Precio    INTEGER,
    Costo     INTEGER,
    Fecha     TEXT,
    Nombre    TEXT,
    Cancelado INTEGER NOT NULL DEFAULT 0,
    Credito   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblctrl_kardexcotizaciones_saldo ON tblctrl_kardexcotizaciones (Saldo);

-- Stock transfers.
CREATE TABLE tblctrl_saldostraspasos (
    Id      INTEGER PRIMARY KEY,
    Fecha   TEXT,
    Cliente INTEGER,
    Total   INTEGER,
    Usuario INTEGER,
    Factura INTEGER,
    Tipo    INTEGER
);
CREATE INDEX ix_tblctrl_saldostraspasos_fecha ON tblctrl_saldostraspasos (Fecha);

-- Transfer lines; Saldo is the transfer Id.
CREATE TABLE tblctrl_kardextraspasos (
    Id         INTEGER PRIMARY KEY,
    Saldo      INTEGER,
    Producto   TEXT COLLATE NOCASE,
    Cantidad   REAL,
    Precio     INTEGER,
    Costo      INTEGER,
    Fecha      TEXT,
    Cancelado  INTEGER NOT NULL DEFAULT 0,
    PrecioSIVA REAL,
    TotalIVA   REAL
);
CREATE INDEX ix_tblctrl_kardextraspasos_saldo ON tblctrl_kardextraspasos (Saldo);

-- Cancelled note headers: the columns of tblctrl_saldosventas (Id is the copied folio, not a key) plus
-- the moment and user of the cancellation.
CREATE TABLE tblctrl_saldosventascancelaciones (
    Id                 INTEGER,
    Fecha              TEXT,
    Cliente            INTEGER,
    Total              INTEGER DEFAULT 0,
    Subtotal           REAL,
    TotalIVA           REAL,
    Usuario            INTEGER,
    Credito            INTEGER NOT NULL DEFAULT 0,
    Tipo               INTEGER,
    Efectivo           INTEGER,
    Tarjeta            INTEGER,
    Cheque             INTEGER,
    EfectivoPagado     INTEGER,
    Cambio             INTEGER,
    Vendedor           INTEGER,
    Factura            INTEGER DEFAULT 0,
    FechaFactura       TEXT,
    ClienteFactura     INTEGER,
    Iva                REAL,
    TipoIVA            INTEGER,
    NoDocumento        INTEGER,
    FechaCancelacion   TEXT,
    UsuarioCancelacion INTEGER
);
CREATE INDEX ix_tblctrl_saldosventascancelaciones_id ON tblctrl_saldosventascancelaciones (Id);
CREATE INDEX ix_tblctrl_saldosventascancelaciones_fechacancelacion ON tblctrl_saldosventascancelaciones (FechaCancelacion);

-- Cancelled note lines: the columns of tblctrl_kardexventas; Id is the copied line Id, not a key.
CREATE TABLE tblctrl_kardexventasCancelaciones (
    Id          INTEGER,
    Saldo       INTEGER,
    Producto    TEXT COLLATE NOCASE,
    Nombre      TEXT,
    Cantidad    REAL,
    PrecioSIVA  REAL,
    Precio      INTEGER,
    TotalIVA    REAL,
    Costo       INTEGER,
    Fecha       TEXT,
    Usuario     INTEGER,
    Vendedor    INTEGER,
    Comision    REAL,
    Cancelado   INTEGER NOT NULL DEFAULT 0,
    Credito     INTEGER NOT NULL DEFAULT 0,
    IVA         REAL,
    SubTotalIVA REAL
);
CREATE INDEX ix_tblctrl_kardexventascancelaciones_saldo ON tblctrl_kardexventasCancelaciones (Saldo);

-- Returned lines, partial or whole.
CREATE TABLE tblctrl_kardexdevoluciones (
    Id             INTEGER PRIMARY KEY,
    Fecha          TEXT,
    FechaNota      TEXT,
    Producto       TEXT COLLATE NOCASE,
    Cantidad       REAL,
    Precio         INTEGER,
    Costo          INTEGER,
    Total          INTEGER,
    CodigoParte    TEXT,
    CodigoOriginal TEXT,
    CodigodeBarras TEXT,
    Usuario        INTEGER,
    Documento      INTEGER
);
CREATE INDEX ix_tblctrl_kardexdevoluciones_fecha ON tblctrl_kardexdevoluciones (Fecha);

-- Copies of returned sale lines: the columns of tblctrl_kardexventas plus FechaDevolucion. Id holds
-- the sale line Id and is deliberately neither a key nor unique.
CREATE TABLE tblctrl_kardexventasdevoluciones (
    Id              INTEGER,
    Saldo           INTEGER,
    Producto        TEXT COLLATE NOCASE,
    Nombre          TEXT,
    Cantidad        REAL,
    PrecioSIVA      REAL,
    Precio          INTEGER,
    TotalIVA        REAL,
    Costo           INTEGER,
    Fecha           TEXT,
    Usuario         INTEGER,
    Vendedor        INTEGER,
    Comision        REAL,
    Cancelado       INTEGER NOT NULL DEFAULT 0,
    Credito         INTEGER NOT NULL DEFAULT 0,
    IVA             REAL,
    SubTotalIVA     REAL,
    FechaDevolucion TEXT
);
CREATE INDEX ix_tblctrl_kardexventasdevoluciones_saldo ON tblctrl_kardexventasdevoluciones (Saldo);
CREATE INDEX ix_tblctrl_kardexventasdevoluciones_fechadevolucion ON tblctrl_kardexventasdevoluciones (FechaDevolucion);

-- Exchange rate (exactly one row): pesos per dollar.
CREATE TABLE tblctrl_tipodecambio (
    TipoCambio REAL
);

-- Modules that can be granted, as a two-level tree (Padre 0 = top level).
CREATE TABLE tblctrl_modulos (
    Id     INTEGER PRIMARY KEY,
    Modulo TEXT,
    Padre  INTEGER
);
CREATE INDEX ix_tblctrl_modulos_padre ON tblctrl_modulos (Padre);

-- Printed invoices: one row per sale line; the rows of one invoice share Factura.
CREATE TABLE tblCtrl_Facturas (
    Id             INTEGER PRIMARY KEY,
    Factura        TEXT,
    RazonSocial    TEXT,
    RFC            TEXT,
    Domicilio      TEXT,
    Ciudad         TEXT,
    Telefono       TEXT,
    Fecha          TEXT,
    Catidad        TEXT,
    Descripcion    TEXT,
    PrecioUnitario INTEGER,
    Importe        INTEGER,
    Unidad         TEXT,
    Cuenta         TEXT,
    Subtotal       INTEGER,
    IVa            INTEGER,
    Total          INTEGER,
    TotalConLetra  TEXT,
    TipoPago       TEXT
);
CREATE INDEX ix_tblctrl_facturas_factura ON tblCtrl_Facturas (Factura);

-- Purchase headers. Cliente holds the supplier Id.
CREATE TABLE tblctrl_saldoscompras (
    Id        INTEGER PRIMARY KEY,
    Fecha     TEXT,
    Cliente   INTEGER,
    Usuario   INTEGER,
    Credito   INTEGER NOT NULL DEFAULT 0,
    Subtotal  INTEGER,
    IVA       INTEGER,
    Total     INTEGER DEFAULT 0,
    Descuento INTEGER,
    Factura   TEXT,
    Tipo      INTEGER
);
CREATE INDEX ix_tblctrl_saldoscompras_fecha ON tblctrl_saldoscompras (Fecha);
CREATE INDEX ix_tblctrl_saldoscompras_cliente ON tblctrl_saldoscompras (Cliente);

-- Purchase lines; Saldo is the purchase Id.
CREATE TABLE tblctrl_kardexcompras (
    Id        INTEGER PRIMARY KEY,
    Producto  TEXT COLLATE NOCASE,
    Cantidad  REAL,
    Costo     INTEGER,
    Precio    INTEGER,
    Fecha     TEXT,
    Saldo     INTEGER,
    Factura   TEXT,
    Cancelado INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblctrl_kardexcompras_saldo ON tblctrl_kardexcompras (Saldo);
CREATE INDEX ix_tblctrl_kardexcompras_producto ON tblctrl_kardexcompras (Producto);
CREATE INDEX ix_tblctrl_kardexcompras_fecha ON tblctrl_kardexcompras (Fecha);

-- Accounts payable, one per credit purchase; Saldo is the open balance.
CREATE TABLE tblctrl_cuentasxpagar (
    Id               INTEGER PRIMARY KEY,
    Proveedor        INTEGER,
    Documento        TEXT,
    Compra           INTEGER,
    Cantidad         INTEGER DEFAULT 0,
    Saldo            INTEGER DEFAULT 0,
    Fecha            TEXT,
    FechaVencimiento TEXT,
    Pagado           INTEGER NOT NULL DEFAULT 0,
    Status           TEXT
);
CREATE INDEX ix_tblctrl_cuentasxpagar_proveedor ON tblctrl_cuentasxpagar (Proveedor);
CREATE INDEX ix_tblctrl_cuentasxpagar_compra ON tblctrl_cuentasxpagar (Compra);

-- Supplier payments; Cuenta is the payable Id.
CREATE TABLE tblCtrl_Kardexcuentasxpagar (
    Id           INTEGER PRIMARY KEY,
    Cuenta       INTEGER,
    Cantidad     INTEGER,
    Fecha        TEXT,
    Proveedor    INTEGER,
    ProveedorNom TEXT,
    MetodoPago   TEXT,
    NoCuenta     TEXT
);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_cuenta ON tblCtrl_Kardexcuentasxpagar (Cuenta);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_proveedor ON tblCtrl_Kardexcuentasxpagar (Proveedor);
CREATE INDEX ix_tblctrl_kardexcuentasxpagar_fecha ON tblCtrl_Kardexcuentasxpagar (Fecha);

-- ======================================================================
-- Application data
-- ======================================================================

-- Configuration store: one row per setting number (Id); Valor always text.
CREATE TABLE tbl_app_configuracion (
    Id     INTEGER PRIMARY KEY,
    Nombre TEXT,
    Valor  TEXT
);

-- Counter row of electronic documents (exactly one row). FechaActual is the last merchandise snapshot.
CREATE TABLE Tbl_App_Consecutivos (
    FacturaSerie            TEXT,
    FacturaConsecutivo      INTEGER DEFAULT 0,
    FacturaPagosConsecutivo INTEGER DEFAULT 0,
    FechaActual             TEXT,
    Productos               INTEGER,
    Factureya               INTEGER,
    OrdenesProduccion       INTEGER,
    Notas                   INTEGER,
    Remisiones              INTEGER
);

-- Sellers. CampoExtra1 is the seller key and holds a salted hash.
CREATE TABLE tbl_app_vendedores (
    Id            INTEGER PRIMARY KEY,
    Nombre        TEXT,
    Direccion     TEXT,
    TelCasa       TEXT,
    TelCelular    TEXT,
    TelAlterno1   TEXT,
    TelAlterno2   TEXT,
    Correo        TEXT,
    CampoExtra1   TEXT,
    CampoExtra2   TEXT,
    CampoExtra3   TEXT,
    Sobrecomision REAL
);

-- Units of measure of the store.
CREATE TABLE tbl_app_Unidades (
    Id          INTEGER PRIMARY KEY,
    Unidad      TEXT,
    Abreviatura TEXT,
    ClaveSAT    TEXT
);

-- Electronic invoice headers: one row per invoiced note; rows of one invoice share Folio.
CREATE TABLE tbl_app_saldosCFDI (
    Id                INTEGER PRIMARY KEY,
    Folio             INTEGER,
    Cliente           INTEGER,
    RFCCliente        TEXT,
    Subtotal          INTEGER,
    IVA               INTEGER,
    Total             INTEGER,
    TotalConLetra     TEXT,
    ImpuestoNombre    TEXT,
    IVARetenido       INTEGER,
    TasaIVARetenido   REAL,
    ISRRetenido       INTEGER,
    TasaISRRetenido   REAL,
    Cuenta            TEXT,
    Metodo            TEXT,
    DescuentoAplicado INTEGER,
    IEPS              INTEGER,
    ISH               INTEGER,
    TasaISH           REAL
);
CREATE INDEX ix_tbl_app_saldoscfdi_folio ON tbl_app_saldosCFDI (Folio);
CREATE INDEX ix_tbl_app_saldoscfdi_cliente ON tbl_app_saldosCFDI (Cliente);

-- Electronic invoice lines, linked to the header by Folio.
CREATE TABLE tbl_app_KardexCFDI (
    Id               INTEGER PRIMARY KEY,
    Folio            INTEGER,
    Cantidad         REAL,
    Descripcion      TEXT,
    PUnitario        INTEGER,
    Importe          INTEGER,
    ClaveUnidad      TEXT,
    Unidad           TEXT,
    Codigo           TEXT,
    ClaveSAT         TEXT,
    NoIdentificacion TEXT,
    IVA              TEXT,
    CodigoDeBarras   TEXT,
    CodigoParte      TEXT,
    CodigoOriginal   TEXT,
    Marca            TEXT,
    Modelo           TEXT,
    Ano              TEXT,
    IEPS             TEXT
);
CREATE INDEX ix_tbl_app_kardexcfdi_folio ON tbl_app_KardexCFDI (Folio);

-- One row per stamped document (invoices and payment complements). Folio is text.
CREATE TABLE Tbl_app_CFDIs (
    ID                     INTEGER PRIMARY KEY,
    Folio                  TEXT,
    Serie                  TEXT,
    Fecha                  TEXT,
    CFDI                   TEXT,
    VersionTimbrado        TEXT,
    UUID                   TEXT,
    FechaTimbrado          TEXT,
    SelloCFD               TEXT,
    NumeroDeCertificadoSAT TEXT,
    SelloSAT               TEXT,
    CadenaOriginalTimbre   TEXT,
    CertificadoEmisor      TEXT,
    LugarExpedicion        TEXT,
    MetodoPago             TEXT,
    Cuenta                 TEXT,
    LeyendaImpresa         TEXT,
    UsoCFDI                TEXT,
    CondicionesDePago      TEXT,
    Resultado              TEXT,
    MensajeError           TEXT,
    CreditosRestantes      INTEGER,
    FechaExp               TEXT
);
CREATE INDEX ix_tbl_app_cfdis_folio ON Tbl_app_CFDIs (Folio);
CREATE INDEX ix_tbl_app_cfdis_uuid ON Tbl_app_CFDIs (UUID);

-- Payment-complement headers.
CREATE TABLE Tbl_App_SaldosCFDIPagos (
    Id         INTEGER PRIMARY KEY,
    Folio      TEXT,
    Cliente    INTEGER,
    RFCCliente TEXT
);
CREATE INDEX ix_tbl_app_saldoscfdipagos_folio ON Tbl_App_SaldosCFDIPagos (Folio);

-- Payment-complement lines, one per related invoice; Saldo is the header Id.
CREATE TABLE Tbl_App_KardexCFDIPagos (
    Id               INTEGER PRIMARY KEY,
    Saldo            INTEGER,
    IdDocumento      TEXT,
    Folio            TEXT,
    MonedaDR         TEXT,
    MetodoDePagoDR   TEXT,
    NumParcialidad   TEXT,
    ImpSaldoAnt      TEXT,
    ImpPago          TEXT,
    ImpSaldoInsoluto TEXT,
    FormaDePagoP     TEXT,
    Serie            TEXT,
    Cantidad         REAL,
    Descripcion      TEXT,
    PUnitario        INTEGER,
    Importe          INTEGER,
    TipoCambioDR     TEXT,
    Unidad           TEXT,
    Codigo           TEXT,
    ClaveUnidad      TEXT,
    ClaveSAT         TEXT,
    NoIdentificacion TEXT,
    FechaPago        TEXT,
    IVA              TEXT,
    IEPS             TEXT,
    MonedaP          TEXT,
    TipoCambioP      TEXT,
    Monto            TEXT,
    NumOperacion     TEXT,
    RfcEmisorCtaOrd  TEXT,
    NomBancoOrdExt   TEXT,
    CtaOrdenante     TEXT,
    RfcEmisorCtaBen  TEXT,
    CtaBeneficiario  TEXT,
    TipoCadPago      TEXT,
    CertPago         TEXT,
    CadPago          TEXT,
    SelloPago        TEXT
);
CREATE INDEX ix_tbl_app_kardexcfdipagos_saldo ON Tbl_App_KardexCFDIPagos (Saldo);

-- Purchase-order headers. Cliente holds the supplier Id, Tipo its name.
CREATE TABLE Tbl_App_Saldos_OrdenesDeCompra (
    Id              INTEGER PRIMARY KEY,
    Fecha           TEXT,
    Cliente         INTEGER,
    Tipo            TEXT,
    Total           INTEGER,
    Efectivo        INTEGER,
    Cambio          INTEGER,
    Tarjeta         INTEGER,
    Cheque          INTEGER,
    EfectivoPagado  INTEGER,
    CostosExtras    INTEGER,
    Factura         INTEGER,
    Iva             INTEGER,
    TipoIva         INTEGER,
    Vendedor        INTEGER,
    Credito         INTEGER NOT NULL DEFAULT 0,
    Descuento       REAL,
    FechaPedido     TEXT,
    FechaEntrega    TEXT,
    TerminosEntrega TEXT,
    TerminosPago    TEXT,
    LugarEntrega    TEXT
);
CREATE INDEX ix_tbl_app_saldos_ordenesdecompra_fecha ON Tbl_App_Saldos_OrdenesDeCompra (Fecha);

-- Purchase-order lines; Saldo is the order Id.
CREATE TABLE Tbl_App_Kardex_OrdenesDeCompra (
    Id                INTEGER PRIMARY KEY,
    Saldo             INTEGER,
    Cantidad          REAL,
    CodigoInterno     TEXT COLLATE NOCASE,
    CodigoDeBarras    TEXT,
    CodigoDeProveedor TEXT,
    Nombre            TEXT,
    Costo             INTEGER
);
CREATE INDEX ix_tbl_app_kardex_ordenesdecompra_saldo ON Tbl_App_Kardex_OrdenesDeCompra (Saldo);

-- Bank accounts; Saldo changes only by movements.
CREATE TABLE tbl_app_cuentasbancos (
    Id     INTEGER PRIMARY KEY,
    Cuenta TEXT,
    Banco  TEXT,
    Saldo  INTEGER DEFAULT 0
);

-- Bank movements: Cantidad negative for a withdrawal (Tipo 1), positive for a deposit (Tipo 2).
CREATE TABLE tbl_app_bancos (
    Id       INTEGER PRIMARY KEY,
    Cuenta   INTEGER,
    Tipo     INTEGER,
    Cantidad INTEGER,
    Concepto TEXT,
    Fecha    TEXT,
    Saldo    INTEGER
);
CREATE INDEX ix_tbl_app_bancos_cuenta ON tbl_app_bancos (Cuenta);
CREATE INDEX ix_tbl_app_bancos_fecha ON tbl_app_bancos (Fecha);

-- Post-dated cheques. Proveedor is the payee as free text.
CREATE TABLE tbl_app_cheques (
    Id               INTEGER PRIMARY KEY,
    NoCheque         TEXT,
    Cuenta           INTEGER,
    Cantidad         INTEGER,
    Proveedor        TEXT,
    FechaEmision     TEXT,
    FechaVencimiento TEXT,
    Status           TEXT
);
CREATE INDEX ix_tbl_app_cheques_fechavencimiento ON tbl_app_cheques (FechaVencimiento);

-- Expense and income categories.
CREATE TABLE tbl_app_categoriasfinanzas (
    Id        INTEGER PRIMARY KEY,
    Categoria TEXT
);

-- Expenses (Tipo 1, negative Cantidad) and other income (Tipo 2, positive).
CREATE TABLE tbl_app_movimientosfinanzas (
    Id          INTEGER PRIMARY KEY,
    Titulo      TEXT,
    Categoria   INTEGER,
    Tipo        INTEGER,
    Cantidad    INTEGER,
    Descripcion TEXT,
    Fecha       TEXT
);
CREATE INDEX ix_tbl_app_movimientosfinanzas_fecha ON tbl_app_movimientosfinanzas (Fecha);
CREATE INDEX ix_tbl_app_movimientosfinanzas_categoria ON tbl_app_movimientosfinanzas (Categoria);

-- Fixed assets; TiempoVida is the useful life in months.
CREATE TABLE tbl_app_activos (
    Id            INTEGER PRIMARY KEY,
    Nombre        TEXT,
    Precio        INTEGER,
    PrecioReVenta INTEGER,
    TiempoVida    INTEGER,
    Fecha         TEXT
);

-- Liabilities; Saldo starts equal to Cantidad.
CREATE TABLE tbl_app_pasivos (
    Id       INTEGER PRIMARY KEY,
    Nombre   TEXT,
    Cantidad INTEGER,
    Fecha    TEXT,
    Saldo    INTEGER DEFAULT 0
);

-- Liability movements: Tipo "Aumento" (negative Cantidad) or "Pago" (positive).
CREATE TABLE tbl_app_movimientospasivos (
    Id       INTEGER PRIMARY KEY,
    Pasivo   INTEGER,
    Tipo     TEXT,
    Cantidad INTEGER,
    Fecha    TEXT,
    Saldo    INTEGER
);
CREATE INDEX ix_tbl_app_movimientospasivos_pasivo ON tbl_app_movimientospasivos (Pasivo);

-- ======================================================================
-- Tax authority catalogues (read only; filled from db/sat/*.csv by column name)
-- ======================================================================

-- SAT product/service keys (c_ClaveProdServ).
CREATE TABLE Tbl_SAT_ClavesProductosYServicios (
    ClaveProdServ TEXT NOT NULL PRIMARY KEY,
    Descripcion   TEXT
);

-- Classification of the product/service keys.
CREATE TABLE Tbl_SAT_Clasif_ClavesProductosYServicios (
    Tipo         TEXT,
    cve_division TEXT,
    division     TEXT,
    cve_grupo    TEXT,
    Grupo        TEXT,
    cve_clase    TEXT,
    Clase        TEXT
);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_division ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_division);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_grupo ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_grupo);
CREATE INDEX ix_tbl_sat_clasif_clavesproductosyservicios_cve_clase ON Tbl_SAT_Clasif_ClavesProductosYServicios (cve_clase);

-- SAT unit keys (c_ClaveUnidad).
CREATE TABLE Tbl_SAT_Unidades (
    ClaveUnidad TEXT NOT NULL PRIMARY KEY,
    Nombre      TEXT,
    Simbolo     TEXT,
    Descripcion TEXT
);

-- ======================================================================
-- Work tables (shared by every workstation)
-- ======================================================================

-- Print scratch for quotations and payment receipts; emptied before each use.
CREATE TABLE tbltmp_ticket (
    Id        INTEGER PRIMARY KEY,
    Producto  TEXT COLLATE NOCASE,
    Cantidad  REAL,
    Nombre    TEXT,
    Precio    INTEGER,
    Fecha     TEXT,
    Costo     INTEGER,
    Cancelado INTEGER NOT NULL DEFAULT 0,
    Saldo     INTEGER,
    Factura   TEXT
);

-- The open tickets of this workstation: one row per ticket line whose quantity
-- was taken off stock and not sold yet. Kept in the workstation's own database;
-- a run that died leaves its rows, and the next start gives that stock back.
CREATE TABLE tbltmp_ticketsabiertos (
    Id       INTEGER PRIMARY KEY,
    Sesion   TEXT NOT NULL,
    Ticket   INTEGER NOT NULL,
    Producto TEXT NOT NULL,
    Cantidad REAL NOT NULL,
    Fecha    TEXT
);

-- Barcode label rows, one per label; no key.
CREATE TABLE tbltmp_etiquetas (
    Codigo         TEXT,
    Nombre         TEXT,
    CodigoOriginal TEXT,
    Precio1        INTEGER,
    Precio2        INTEGER,
    Precio3        INTEGER,
    Precio4        INTEGER,
    Precio5        INTEGER
);

-- Purchase drafts: one row per draft line, sharing Nombre.
CREATE TABLE TblTmp_ComprasGuardadas (
    Id                 INTEGER PRIMARY KEY,
    Nombre             TEXT,
    Proveedor          INTEGER,
    Factura            TEXT,
    Credito            INTEGER NOT NULL DEFAULT 0,
    Fecha              TEXT,
    FechaPago          TEXT,
    Incremental        REAL,
    Descuento          REAL,
    Iva                REAL,
    PreciosCImpuestos  INTEGER NOT NULL DEFAULT 0,
    PreciosAutomaticos INTEGER NOT NULL DEFAULT 0,
    Producto           TEXT COLLATE NOCASE,
    Cantidad           REAL,
    Costo              INTEGER,
    Precio1            INTEGER,
    Precio2            INTEGER,
    Precio3            INTEGER,
    Precio4            INTEGER,
    Precio5            INTEGER,
    Precio             REAL
);
CREATE INDEX ix_tbltmp_comprasguardadas_nombre ON TblTmp_ComprasGuardadas (Nombre);

-- The purchase order being captured.
CREATE TABLE tbl_tmp_ordenesdecompra (
    Id                INTEGER PRIMARY KEY,
    Cantidad          REAL,
    CodigoInterno     TEXT COLLATE NOCASE,
    CodigoDeBarras    TEXT,
    CodigoDeProveedor TEXT,
    Nombre            TEXT,
    Costo             INTEGER
);

-- ======================================================================
-- Dated snapshots (readers take the highest Id at or before a date)
-- ======================================================================

-- Merchandise value per family.
CREATE TABLE tbl_hist_mercancias (
    Id      INTEGER PRIMARY KEY,
    familia INTEGER,
    total   INTEGER,
    fecha   TEXT
);
CREATE INDEX ix_tbl_hist_mercancias_familia ON tbl_hist_mercancias (familia);
CREATE INDEX ix_tbl_hist_mercancias_fecha ON tbl_hist_mercancias (fecha);

-- Total payables and receivables.
CREATE TABLE Tbl_Hist_CuentasXPagarXCobrar (
    Id           INTEGER PRIMARY KEY,
    Fecha        TEXT,
    SaldoXPagar  INTEGER,
    SaldoXCobrar INTEGER
);
CREATE INDEX ix_tbl_hist_cuentasxpagarxcobrar_fecha ON Tbl_Hist_CuentasXPagarXCobrar (Fecha);

-- Bank account balances.
CREATE TABLE tbl_hist_bancos (
    Id     INTEGER PRIMARY KEY,
    cuenta INTEGER,
    saldo  INTEGER,
    fecha  TEXT
);
CREATE INDEX ix_tbl_hist_bancos_cuenta ON tbl_hist_bancos (cuenta);
CREATE INDEX ix_tbl_hist_bancos_fecha ON tbl_hist_bancos (fecha);

-- Liability balances.
CREATE TABLE tbl_hist_pasivos (
    Id     INTEGER PRIMARY KEY,
    pasivo INTEGER,
    saldo  INTEGER,
    fecha  TEXT
);
CREATE INDEX ix_tbl_hist_pasivos_pasivo ON tbl_hist_pasivos (pasivo);
CREATE INDEX ix_tbl_hist_pasivos_fecha ON tbl_hist_pasivos (fecha);

-- ======================================================================
-- Relations
-- ======================================================================

-- Granted modules: a row (Usuario, Modulo) means granted; duplicates allowed.
CREATE TABLE tblrel_permisos (
    Id      INTEGER PRIMARY KEY,
    Usuario INTEGER,
    Modulo  INTEGER
);
CREATE INDEX ix_tblrel_permisos_usuario_modulo ON tblrel_permisos (Usuario, Modulo);

-- ======================================================================
-- Views (read only)
-- ======================================================================

-- Company data for printed documents and invoice issuers: one row, one column per setting of
-- tbl_app_configuracion (2-9, 15, 16, 140-146). Contacto5 is the place of issue (setting 9).
-- No setting feeds Mensaje and Mensaje1 to Mensaje5: they are empty texts kept for the templates that
-- name them.
CREATE VIEW View_App_Datos AS
SELECT
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 2), '') AS NombreEmpresa,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 3), '') AS Direccion1,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 4), '') AS Direccion2,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 5), '') AS Contacto1,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 6), '') AS Contacto2,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 7), '') AS Contacto3,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 8), '') AS Contacto4,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 9), '') AS Contacto5,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 15), '') AS RazonSocial,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 16), '') AS RFC,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 140), '') AS NumeroInt,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 141), '') AS Colonia,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 142), '') AS Localidad,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 143), '') AS Estado,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 144), '') AS CodigoPostal,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 145), '') AS Municipio,
    COALESCE((SELECT c.Valor FROM tbl_app_configuracion c WHERE c.Id = 146), '') AS Regimen,
    CAST('' AS VARCHAR(250)) AS Mensaje,
    CAST('' AS VARCHAR(250)) AS Mensaje1,
    CAST('' AS VARCHAR(250)) AS Mensaje2,
    CAST('' AS VARCHAR(250)) AS Mensaje3,
    CAST('' AS VARCHAR(250)) AS Mensaje4,
    CAST('' AS VARCHAR(250)) AS Mensaje5;

-- Merchandise value per family: one row per family of tblcat_familias (0 when it has no stock).
-- total = sum, over the products of the family that have positive stock, of Existencia x Costo1 (the
-- unit cost with tax); a product priced in "Dólares" is converted at tblctrl_tipodecambio.TipoCambio.
-- total is currency, so it is returned in ten-thousandths of a peso like every currency column.
CREATE VIEW View_App_Mercancias AS
SELECT
    f.Id AS familia,
    COALESCE((SELECT CAST(ROUND(SUM(p.Existencia * p.Costo1
                         * CASE WHEN p.Moneda = 'Dólares'
                                THEN COALESCE((SELECT MAX(t.TipoCambio) FROM tblctrl_tipodecambio t), 0)
                                ELSE 1 END) * 10000) AS INTEGER)
              FROM tblcat_productos p
              WHERE p.Familia = f.Id AND p.Existencia > 0), 0) AS total
FROM tblcat_familias f;

-- Product rows for the code search, the equivalence list and reloading a line: one row per product,
-- with its own vehicle application. datos is the text that the free-word search looks into.
-- Precio3-Precio5 are currency (ten-thousandths); precio1, precio2, costo1 and existencia are double.
CREATE VIEW view_partes3 AS
SELECT
    p.Id AS id,
    p.Parte AS parte,
    p.Medidas AS medidas,
    ma.Marca AS marca,
    mo.Modelo AS modelo,
    mt.Motor AS motor,
    p.Marca AS marcaid,
    p.Modelo AS modeloid,
    p.Motor AS motorid,
    p.Ano AS ano,
    p.AnoDesplegado AS anodesplegado,
    p.Familia AS familia,
    f.Familia AS famnom,
    p.Precio1 AS precio1,
    p.Precio2 AS precio2,
    p.Precio3 AS precio3,
    p.Precio4 AS precio4,
    p.Precio5 AS precio5,
    p.Costo1 AS costo1,
    p.Existencia AS existencia,
    p.Moneda AS moneda,
    p.CodigoDeBarras AS CodigoDeBarras,
    p.CodigoParte AS codigoparte,
    p.CodigoOriginal AS codigooriginal,
    p.Bodega_Linea AS bodega_linea,
    p.Bodega_Anaquel AS bodega_anaquel,
    p.Bodega_Nivel AS bodega_nivel,
    p.MarcaProducto AS marcaproducto,
    mp.Marca AS NomMarcaProd,
    p.Marcado AS marcado,
    p.Equivalencia AS Equivalencia,
    p.IVA AS IVA,
    COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE(ma.Marca, '') || ' '
        || COALESCE(mo.Modelo, '') || ' ' || COALESCE(mt.Motor, '') || ' ' || COALESCE(p.Ano, '') || ' '
        || COALESCE(p.AnoDesplegado, '') || ' ' || COALESCE(f.Familia, '') || ' ' || COALESCE(mp.Marca, '') || ' '
        || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' '
        || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') AS datos
FROM tblcat_productos p
LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo
LEFT JOIN tblcat_motores mt ON mt.Id = p.Motor
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- Product search rows: one row per product and vehicle application, that is every row of
-- view_partes3 and, for each row of tblcat_semejantes, the product again with the make, model,
-- engine, years and description of that application (the description of the product when it has none).
CREATE VIEW view_partes2 AS
SELECT * FROM view_partes3
UNION ALL
SELECT
    p.Id,
    COALESCE(NULLIF(s.Parte, ''), p.Parte),
    p.Medidas,
    ma.Marca,
    mo.Modelo,
    mt.Motor,
    s.Marca,
    s.Modelo,
    s.Motor,
    s.Ano,
    s.AnoDesplegado,
    p.Familia,
    f.Familia,
    p.Precio1,
    p.Precio2,
    p.Precio3,
    p.Precio4,
    p.Precio5,
    p.Costo1,
    p.Existencia,
    p.Moneda,
    p.CodigoDeBarras,
    p.CodigoParte,
    p.CodigoOriginal,
    p.Bodega_Linea,
    p.Bodega_Anaquel,
    p.Bodega_Nivel,
    p.MarcaProducto,
    mp.Marca,
    p.Marcado,
    p.Equivalencia,
    p.IVA,
    COALESCE(s.Parte, '') || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' '
        || COALESCE(ma.Marca, '') || ' ' || COALESCE(mo.Modelo, '') || ' ' || COALESCE(mt.Motor, '') || ' '
        || COALESCE(s.Ano, '') || ' ' || COALESCE(s.AnoDesplegado, '') || ' ' || COALESCE(f.Familia, '') || ' '
        || COALESCE(mp.Marca, '') || ' ' || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' '
        || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' '
        || COALESCE(p.Equivalencia, '')
FROM tblcat_semejantes s
INNER JOIN tblcat_productos p ON p.Id = s.Producto
LEFT JOIN tblcat_marcas ma ON ma.Id = s.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = s.Modelo
LEFT JOIN tblcat_motores mt ON mt.Id = s.Motor
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- One row per product with the names of its make, model, family, supplier, unit and part brand.
-- Ubicacion is Bodega_Linea-Bodega_Anaquel-Bodega_Nivel. Its column names avoid those of the document
-- tables it is joined with (Cantidad, Precio, Costo, IVA, Nombre, Fecha...), except id.
CREATE VIEW view_productos AS
SELECT
    p.Id AS id,
    p.Parte AS parte,
    ma.Marca AS marca,
    mo.Modelo AS modelo,
    p.Marca AS marcaid,
    p.Modelo AS modeloid,
    p.Ano AS ano,
    p.AnoDesplegado AS anodesplegado,
    p.Minimo AS minimo,
    p.Maximo AS maximo,
    p.Existencia AS existencia,
    p.Costo1 AS costo1,
    p.Precio1 AS precio1,
    p.Precio2 AS precio2,
    p.Precio3 AS precio3,
    p.Precio4 AS precio4,
    p.Precio5 AS precio5,
    p.Moneda AS moneda,
    p.Familia AS familiaid,
    f.Familia AS NomFam,
    p.Proveedor AS proveedor,
    pr.Nombre AS NomProveedor,
    p.CodigoParte AS codigoparte,
    p.CodigoOriginal AS CodigoOriginal,
    p.CodigoDeBarras AS CodigoDeBarras,
    p.Medidas AS medidas,
    u.Unidad AS Uni,
    COALESCE(p.Bodega_Linea, '') || '-' || COALESCE(p.Bodega_Anaquel, '') || '-' || COALESCE(p.Bodega_Nivel, '')
        AS Ubicacion,
    p.MarcaProducto AS marcaproducto,
    mp.Marca AS MarcaProd,
    p.ClaveSAT AS ClaveSAT,
    p.UnidadSAT AS UnidadSAT
FROM tblcat_productos p
LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca
LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo
LEFT JOIN tblcat_familias f ON f.Id = p.Familia
LEFT JOIN tblcat_proveedores pr ON pr.Id = p.Proveedor
LEFT JOIN tbl_app_Unidades u ON u.Id = p.Unidad
LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto;

-- ======================================================================
-- Catalogue search text
-- ======================================================================

-- The searchable text of each row of view_partes2, kept by the triggers below; the searches use it to
-- narrow their own like conditions, which still decide. Producto with Semejante null is a product's
-- own row; a further application's row has Semejante = its Id (an application whose product does not
-- exist has no row, as in the view). Texto is the row's own text (a product: code, description, sizes,
-- years, codes, equivalence and location; an application: description and years), indexed by
-- tblsrch_trigramas; Datos adds what else the row's datos holds (the names of the make, model, engine,
-- family and part brand and, for an application, the product's text), indexed by tblsrch_datos. A year
-- list as the program writes it (digits and commas) is left out: year searches look at the row itself.
-- Each trigger is one line.
CREATE TABLE tblsrch_texto (
    Id        INTEGER PRIMARY KEY,
    Producto  TEXT COLLATE NOCASE NOT NULL,
    Semejante INTEGER,
    Texto     TEXT,
    Datos     TEXT
);
CREATE INDEX ix_tblsrch_texto_producto ON tblsrch_texto (Producto);
CREATE INDEX ix_tblsrch_texto_semejante ON tblsrch_texto (Semejante);
CREATE VIRTUAL TABLE tblsrch_trigramas USING fts5(Texto, content = 'tblsrch_texto', content_rowid = 'Id', tokenize = 'trigram');
CREATE VIRTUAL TABLE tblsrch_datos USING fts5(Datos, content = 'tblsrch_texto', content_rowid = 'Id', tokenize = 'trigram');
CREATE TRIGGER trg_tblsrch_texto_insert AFTER INSERT ON tblsrch_texto BEGIN INSERT INTO tblsrch_trigramas (rowid, Texto) VALUES (new.Id, new.Texto); INSERT INTO tblsrch_datos (rowid, Datos) VALUES (new.Id, new.Datos); END;
CREATE TRIGGER trg_tblsrch_texto_delete AFTER DELETE ON tblsrch_texto BEGIN INSERT INTO tblsrch_trigramas (tblsrch_trigramas, rowid, Texto) VALUES ('delete', old.Id, old.Texto); INSERT INTO tblsrch_datos (tblsrch_datos, rowid, Datos) VALUES ('delete', old.Id, old.Datos); END;
CREATE TRIGGER trg_tblsrch_texto_update AFTER UPDATE ON tblsrch_texto BEGIN INSERT INTO tblsrch_trigramas (tblsrch_trigramas, rowid, Texto) VALUES ('delete', old.Id, old.Texto); INSERT INTO tblsrch_datos (tblsrch_datos, rowid, Datos) VALUES ('delete', old.Id, old.Datos); INSERT INTO tblsrch_trigramas (rowid, Texto) VALUES (new.Id, new.Texto); INSERT INTO tblsrch_datos (rowid, Datos) VALUES (new.Id, new.Datos); END;

-- A product or application writes its rows (a product also those of its applications); a make,
-- model, engine, family or part brand added, renamed or removed rewrites the products and applications
-- that show its name, which rewrite their rows. Each statement looks its rows up by a key index.
CREATE TRIGGER trg_productos_texto_insert AFTER INSERT ON tblcat_productos BEGIN INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) VALUES (new.Id, NULL, new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE(new.Bodega_Anaquel, '') || ' ' || COALESCE(new.Bodega_Linea, '') || ' ' || COALESCE(new.Bodega_Nivel, ''), new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE(new.Bodega_Anaquel, '') || ' ' || COALESCE(new.Bodega_Linea, '') || ' ' || COALESCE(new.Bodega_Nivel, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = new.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = new.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = new.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = new.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = new.MarcaProducto), '')); INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) SELECT s.Producto, s.Id, COALESCE(s.Parte, '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE s.AnoDesplegado END, ''), COALESCE(s.Parte, '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE s.AnoDesplegado END, '') || ' ' || new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = s.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = s.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = s.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = new.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = new.MarcaProducto), '') FROM tblcat_semejantes s WHERE s.Producto = new.Id; END;
CREATE TRIGGER trg_productos_texto_update AFTER UPDATE OF Id, Parte, Medidas, Ano, AnoDesplegado, CodigoParte, CodigoOriginal, CodigoDeBarras, Equivalencia, Bodega_Anaquel, Bodega_Linea, Bodega_Nivel, Marca, Modelo, Motor, Familia, MarcaProducto ON tblcat_productos BEGIN DELETE FROM tblsrch_texto WHERE Producto IN (old.Id, new.Id); INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) VALUES (new.Id, NULL, new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE(new.Bodega_Anaquel, '') || ' ' || COALESCE(new.Bodega_Linea, '') || ' ' || COALESCE(new.Bodega_Nivel, ''), new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE(new.Bodega_Anaquel, '') || ' ' || COALESCE(new.Bodega_Linea, '') || ' ' || COALESCE(new.Bodega_Nivel, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = new.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = new.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = new.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = new.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = new.MarcaProducto), '')); INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) SELECT s.Producto, s.Id, COALESCE(s.Parte, '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE s.AnoDesplegado END, ''), COALESCE(s.Parte, '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(s.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE s.AnoDesplegado END, '') || ' ' || new.Id || ' ' || COALESCE(new.Parte, '') || ' ' || COALESCE(new.Medidas, '') || ' ' || COALESCE(new.CodigoParte, '') || ' ' || COALESCE(new.CodigoOriginal, '') || ' ' || COALESCE(new.CodigoDeBarras, '') || ' ' || COALESCE(new.Equivalencia, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = s.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = s.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = s.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = new.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = new.MarcaProducto), '') FROM tblcat_semejantes s WHERE s.Producto = new.Id; END;
CREATE TRIGGER trg_productos_texto_delete AFTER DELETE ON tblcat_productos BEGIN DELETE FROM tblsrch_texto WHERE Producto = old.Id; END;
CREATE TRIGGER trg_semejantes_texto_insert AFTER INSERT ON tblcat_semejantes BEGIN INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) SELECT new.Producto, new.Id, COALESCE(new.Parte, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, ''), COALESCE(new.Parte, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || p.Id || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = new.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = new.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = new.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = p.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = p.MarcaProducto), '') FROM tblcat_productos p WHERE p.Id = new.Producto; END;
CREATE TRIGGER trg_semejantes_texto_update AFTER UPDATE OF Id, Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, Parte ON tblcat_semejantes BEGIN DELETE FROM tblsrch_texto WHERE Semejante = old.Id; INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) SELECT new.Producto, new.Id, COALESCE(new.Parte, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, ''), COALESCE(new.Parte, '') || ' ' || COALESCE(new.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(new.AnoDesplegado, '') NOT GLOB '*[^0-9,]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*[0-9][0-9][0-9][0-9][0-9]*' AND COALESCE(new.AnoDesplegado, '') NOT GLOB '*,,*' THEN '' ELSE new.AnoDesplegado END, '') || ' ' || p.Id || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = new.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = new.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = new.Motor), '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = p.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = p.MarcaProducto), '') FROM tblcat_productos p WHERE p.Id = new.Producto; END;
CREATE TRIGGER trg_semejantes_texto_delete AFTER DELETE ON tblcat_semejantes BEGIN DELETE FROM tblsrch_texto WHERE Semejante = old.Id; END;
CREATE TRIGGER trg_marcas_texto_insert AFTER INSERT ON tblcat_marcas BEGIN UPDATE tblcat_productos SET Marca = Marca WHERE Marca IN (new.Id); UPDATE tblcat_semejantes SET Marca = Marca WHERE Marca IN (new.Id); END;
CREATE TRIGGER trg_marcas_texto_update AFTER UPDATE OF Id, Marca ON tblcat_marcas BEGIN UPDATE tblcat_productos SET Marca = Marca WHERE Marca IN (old.Id, new.Id); UPDATE tblcat_semejantes SET Marca = Marca WHERE Marca IN (old.Id, new.Id); END;
CREATE TRIGGER trg_marcas_texto_delete AFTER DELETE ON tblcat_marcas BEGIN UPDATE tblcat_productos SET Marca = Marca WHERE Marca IN (old.Id); UPDATE tblcat_semejantes SET Marca = Marca WHERE Marca IN (old.Id); END;
CREATE TRIGGER trg_modelos_texto_insert AFTER INSERT ON tblcat_modelos BEGIN UPDATE tblcat_productos SET Modelo = Modelo WHERE Modelo IN (new.Id); UPDATE tblcat_semejantes SET Modelo = Modelo WHERE Modelo IN (new.Id); END;
CREATE TRIGGER trg_modelos_texto_update AFTER UPDATE OF Id, Modelo ON tblcat_modelos BEGIN UPDATE tblcat_productos SET Modelo = Modelo WHERE Modelo IN (old.Id, new.Id); UPDATE tblcat_semejantes SET Modelo = Modelo WHERE Modelo IN (old.Id, new.Id); END;
CREATE TRIGGER trg_modelos_texto_delete AFTER DELETE ON tblcat_modelos BEGIN UPDATE tblcat_productos SET Modelo = Modelo WHERE Modelo IN (old.Id); UPDATE tblcat_semejantes SET Modelo = Modelo WHERE Modelo IN (old.Id); END;
CREATE TRIGGER trg_motores_texto_insert AFTER INSERT ON tblcat_motores BEGIN UPDATE tblcat_productos SET Motor = Motor WHERE Motor IN (new.Id); UPDATE tblcat_semejantes SET Motor = Motor WHERE Motor IN (new.Id); END;
CREATE TRIGGER trg_motores_texto_update AFTER UPDATE OF Id, Motor ON tblcat_motores BEGIN UPDATE tblcat_productos SET Motor = Motor WHERE Motor IN (old.Id, new.Id); UPDATE tblcat_semejantes SET Motor = Motor WHERE Motor IN (old.Id, new.Id); END;
CREATE TRIGGER trg_motores_texto_delete AFTER DELETE ON tblcat_motores BEGIN UPDATE tblcat_productos SET Motor = Motor WHERE Motor IN (old.Id); UPDATE tblcat_semejantes SET Motor = Motor WHERE Motor IN (old.Id); END;
CREATE TRIGGER trg_familias_texto_insert AFTER INSERT ON tblcat_familias BEGIN UPDATE tblcat_productos SET Familia = Familia WHERE Familia IN (new.Id); END;
CREATE TRIGGER trg_familias_texto_update AFTER UPDATE OF Id, Familia ON tblcat_familias BEGIN UPDATE tblcat_productos SET Familia = Familia WHERE Familia IN (old.Id, new.Id); END;
CREATE TRIGGER trg_familias_texto_delete AFTER DELETE ON tblcat_familias BEGIN UPDATE tblcat_productos SET Familia = Familia WHERE Familia IN (old.Id); END;
CREATE TRIGGER trg_marcasproductos_texto_insert AFTER INSERT ON tblcat_MarcasProductos BEGIN UPDATE tblcat_productos SET MarcaProducto = MarcaProducto WHERE MarcaProducto IN (new.Id); END;
CREATE TRIGGER trg_marcasproductos_texto_update AFTER UPDATE OF Id, Marca ON tblcat_MarcasProductos BEGIN UPDATE tblcat_productos SET MarcaProducto = MarcaProducto WHERE MarcaProducto IN (old.Id, new.Id); END;
CREATE TRIGGER trg_marcasproductos_texto_delete AFTER DELETE ON tblcat_MarcasProductos BEGIN UPDATE tblcat_productos SET MarcaProducto = MarcaProducto WHERE MarcaProducto IN (old.Id); END;
